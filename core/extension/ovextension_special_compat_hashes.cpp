#include "core/extension/ovextension_special_compat_hashes.h"

HashMap<StringName, LocalVector<OVExtensionSpecialCompatHashes::CompatHashEntry>> OVExtensionSpecialCompatHashes::mappings;

bool OVExtensionSpecialCompatHashes::lookup_current_hash(const StringName &p_class, const StringName &p_method, uint32_t p_legacy_hash, uint32_t *r_current_hash) {
	const LocalVector<CompatHashEntry> *methods = mappings.getptr(p_class);
	if (!methods) {
		return false;
	}
	for (const CompatHashEntry &entry : *methods) {
		if (entry.method == p_method && entry.old_hash == p_legacy_hash) {
			*r_current_hash = entry.current_hash;
			return true;
		}
	}
	return false;
}

void OVExtensionSpecialCompatHashes::initialize() {
	// Only the rows whose hashes are known are carried (see core/extension/README.md): the retired hashes
	// of the other methods exist only in older extension builds.
	mappings.insert("AESContext", {
										  { "start", 3167574919, 3122411423 },
								  });
	mappings.insert("AStar2D", {
									   { "add_point", 3370185124, 4074201818 },
									   { "connect_points", 3785370599, 3710494224 },
									   { "disconnect_points", 3785370599, 3710494224 },
							   });
	mappings.insert("AStar3D", {
									   { "add_point", 2920922839, 1038703438 },
									   { "connect_points", 3785370599, 3710494224 },
									   { "disconnect_points", 3785370599, 3710494224 },
							   });
	mappings.insert("AnimationPlayer", {
											   { "play", 3697947785, 3118260607 },
											   { "play", 2221377757, 3118260607 },
									   });
	mappings.insert("Font", {
									{ "find_variation", 1222433716, 3344325384 },
									{ "find_variation", 1149405976, 1851767612 },
							});
	mappings.insert("PopupMenu", {
										 { "add_shortcut", 2482211467, 3451850107 },
										 { "add_shortcut", 2168272394, 1642193386 },
										 { "add_check_shortcut", 2168272394, 1642193386 },
										 { "add_radio_check_shortcut", 2168272394, 1642193386 },
								 });
}

void OVExtensionSpecialCompatHashes::finalize() {
	mappings.clear();
}
