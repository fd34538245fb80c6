#pragma once

#include "modules/register_module_types.h"

void initialize_ovscript_module(ModuleInitializationLevel p_level);
void uninitialize_ovscript_module(ModuleInitializationLevel p_level);
