/*
 * Connects a new shell's input callbacks and ready flag to the engine's keyboard and mouse code.
 */
#include "engine/shell/shell_state.h"

#include "engine/system/keyboard.h"
#include "engine/system/mouse.h"

ShellState::ShellState()
{
    input.onKeyEvent = OnKeyEvent;
    input.onMouseEvent = OnMouseEvent;
    input.keyboardReady = &KeyboardReady;
}
