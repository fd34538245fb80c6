#pragma once

// Publishes the core singletons to scripts through Engine's registry of named singletons.
void register_core_singletons();
