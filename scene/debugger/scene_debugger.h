#pragma once

// The scene's side of the engine debugger. It exists only when a debugger was attached at start-up,
// from the scene registration to its unregistration; in this run-time it registers no capture and no
// profiler, so it holds no state.

class SceneDebugger {
	static inline SceneDebugger *singleton = nullptr;

	SceneDebugger() = default;

public:
	static SceneDebugger *get_singleton() { return singleton; }

	static void initialize();
	static void deinitialize();
};
