#include "scene/debugger/scene_debugger.h"

#include "core/debugger/engine_debugger.h"
#include "core/os/memory.h"

void SceneDebugger::initialize() {
	if (EngineDebugger::is_active() && !singleton) {
		singleton = memnew(SceneDebugger);
	}
}

void SceneDebugger::deinitialize() {
	if (singleton) {
		memdelete(singleton);
		singleton = nullptr;
	}
}
