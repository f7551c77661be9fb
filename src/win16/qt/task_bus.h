// Messages between running copies of the program, on the session bus: each copy that
// asks for them owns org.kobaltix.Task.instance<PID> and offers Post(s message,
// t wParam, x lParam) on /org/kobaltix/Task. Messages travel by their registered name.
#pragma once

namespace win16::qt {

void InstallTaskBus();

}  // namespace win16::qt
