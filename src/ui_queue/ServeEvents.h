#pragma once

// Serves the calling (main) thread's events for up to ms, returning early once input is pending
// on handle (-1: none), so the window keeps painting while it waits.
void ServeEventsFor(int handle, int ms);
