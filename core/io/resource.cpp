#include "core/io/resource.h"

#include "core/object/class_db.h"

void Resource::_register_class_hook() {
	ClassDB::add_resource_base_extension("res", get_class_static());
}
