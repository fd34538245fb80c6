#pragma once

// The levels at which modules initialize, in start-up order: core types, servers, scene types and
// the editor. Each module's initialize and uninitialize functions take one.
enum ModuleInitializationLevel {
	MODULE_INITIALIZATION_LEVEL_CORE,
	MODULE_INITIALIZATION_LEVEL_SERVERS,
	MODULE_INITIALIZATION_LEVEL_SCENE,
	MODULE_INITIALIZATION_LEVEL_EDITOR,
};
