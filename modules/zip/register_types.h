#pragma once

#include "modules/register_module_types.h"

void initialize_zip_module(ModuleInitializationLevel p_level);
void uninitialize_zip_module(ModuleInitializationLevel p_level);
