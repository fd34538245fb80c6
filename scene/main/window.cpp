#include "scene/main/window.h"

void Window::_bind_methods() {
	ADD_SIGNAL(MethodInfo("close_requested"));
	ADD_SIGNAL(MethodInfo("go_back_requested"));
	ADD_SIGNAL(MethodInfo("focus_entered"));
}
