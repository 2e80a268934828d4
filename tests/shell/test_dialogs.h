// Dialog templates of the shell tests.
#pragma once

#define IDD_TEST_TITLED 901
#define IDD_TEST_PLAIN 902
#define IDC_TEST_EDIT 1001
