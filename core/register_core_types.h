#pragma once

// Registers the core classes with the class registry, so that scripts find them by name.
void register_core_types();
// Takes out again what registering added to the engine-wide lists (the resource formats).
void unregister_core_types();

// Publishes the core singletons to scripts through Engine's registry of named singletons.
void register_core_singletons();

// Declares the core settings (network limits, the certificate bundle, the worker pool); start-up calls
// it once the project settings object exists.
void register_core_settings();
// Publishes the first four singletons ("Engine", "ProjectSettings", "OS", "Time") once the project
// is loaded.
void register_early_core_singletons();
// Brings the native extensions up to, and down from, the core level.
void register_core_extensions();
void unregister_core_extensions();
