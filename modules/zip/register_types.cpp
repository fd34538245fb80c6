#include "modules/zip/register_types.h"

#include "core/object/class_db.h"
#include "modules/zip/zip_packer.h"
#include "modules/zip/zip_reader.h"

void initialize_zip_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	ClassDB::register_class<ZIPPacker>();
	ClassDB::register_class<ZIPReader>();
}

void uninitialize_zip_module(ModuleInitializationLevel p_level) {
}
