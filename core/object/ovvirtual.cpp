#include "core/object/ovvirtual.h"

void OVVirtual::_report_script_pointer() const {
	ERR_PRINT(vformat("The script's answer to %s is an integer, not a native object: it is ignored.", name));
}

void OVVirtual::report_missing_required(const Object *p_object, const char *p_file, int p_line) const {
	if (!_err_reports_wanted()) {
		return;
	}
	const String function = "_ovvirtual_" + String(name) + "_call";
	_err_print_error(function.utf8().get_data(), p_file, p_line, "Required virtual method " + p_object->get_class() + "::" + String(name) + " must be overridden before calling.");
}
