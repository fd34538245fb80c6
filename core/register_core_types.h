#pragma once

// Registers the core classes with the class registry, so that scripts find them by name.
void register_core_types();
// Takes out again what registering added to the engine-wide lists (the resource formats).
void unregister_core_types();

// Publishes the core singletons to scripts through Engine's registry of named singletons.
void register_core_singletons();
