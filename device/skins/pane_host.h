// What a counter pane asks of the window that holds it.
#pragma once

class PaneHost {
public:
    // Destroys every pane and makes them anew from the store.
    virtual void RebuildView() = 0;
    // Records the focused pane's counter as the one to focus after a rebuild or a restart.
    virtual void RememberFocusedCounter() = 0;
    // Moves the input focus to the previous or next pane, wrapping around.
    virtual void FocusNeighbourPane(bool forward) = 0;

protected:
    ~PaneHost() = default;
};
