#pragma once

// The levels at which modules initialize, in start-up order: core types, servers, scene types and
// the editor. Each module's initialize and uninitialize functions take one.
enum ModuleInitializationLevel {
	MODULE_INITIALIZATION_LEVEL_CORE,
	MODULE_INITIALIZATION_LEVEL_SERVERS,
	MODULE_INITIALIZATION_LEVEL_SCENE,
	MODULE_INITIALIZATION_LEVEL_EDITOR,
};

// Call every module's initialize (uninitialize) function with the level, in the registry's fixed order;
// both walk the same order. The registry is generated from the modules present.
void initialize_modules(ModuleInitializationLevel p_level);
void uninitialize_modules(ModuleInitializationLevel p_level);
