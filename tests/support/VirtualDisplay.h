#pragma once

/*  The tests run under a bare virtual X server with no window manager. The framework
    declares its windows' protocols with atoms it only looks up, never creates, and which a
    window manager would have created; on a bare server they are missing and the first
    window the tests open fails with a BadAtom error. This creates those atoms on the
    server and keeps a connection open for the life of the process, so the server does not
    reset and drop them. Call it before the framework opens its own connection (the test
    program's main does); later calls do nothing. Without a display it does nothing.
*/
void createWindowManagerAtoms();

/** Moves the X server's pointer to the screen position over a connection of our own and
    waits until the server has done it, so the events it causes are already on their way
    to the framework's connection. Returns false without a display. */
bool warpRealPointer (int screenX, int screenY);

/** Types on the X server's keyboard, as a user would: each key goes as a press and a
    release to whichever window has the keyboard focus, so only a window that really holds
    the focus receives it. Takes letters, digits and blanks; '\n' is the Return key. Returns
    false without a display or when no window has the focus. */
bool typeIntoFocusedWindow (const char* keys);

/** Makes the framework's connection (its Display) read every event the X server has sent
    it so far, with a round trip, and returns how many of them wait there unhandled. The
    framework's message loop only looks at the connection when data arrives on it, so when
    some wait, a message that the framework ignores goes to the window to wake the loop;
    pump until countUnhandledEvents is zero. Returns 0 without a display. */
int fetchServerEvents (void* frameworkDisplay, void* window);

/** Events that the framework's connection has read and the framework not yet handled. */
int countUnhandledEvents (void* frameworkDisplay);
