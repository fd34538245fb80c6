#pragma once

// The server classes' registration with the class registry, and the servers' script-visible
// singletons.
void register_server_types();
void unregister_server_types();
void register_server_singletons();
