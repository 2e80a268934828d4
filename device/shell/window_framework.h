// The device program's window and dialog framework.
#pragma once

#include "shell/dialog_base.h"
#include "shell/frame_window.h"
#include "shell/menu_bar_window.h"
#include "shell/window_base.h"
#include "shell/window_class_info.h"
