// Input as the hub's waiting screens take it.
#pragma once

// Waits for a key stroke or a command event that ends a message: a press
// other than F1 (which shows the help screen), or any command event other
// than a mouse movement.
void WaitForAnyInput();
