#pragma once

// The iOS bridge has no classes in this build; its steps keep the registration sequence whole.
void register_ios_api();
void unregister_ios_api();
