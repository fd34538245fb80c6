#pragma once

// Brings the core up: names, object database, global constants, value tables, core names, the core
// resource formats, the core classes, the core service objects and wrappers, the worker pool. Start-up
// calls it once, right after making the Engine object.
void register_core_types();
// Takes all of it down again; clean-up calls it last, after the Engine object is gone.
void unregister_core_types();

// Publishes the core singletons to scripts through Engine's registry of named singletons, once Input
// exists.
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
