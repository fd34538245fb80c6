#include "core/config/engine_credits.h"

#include "core/string/ustring.h"
#include "core/variant/variant.h"

// The script forms of the credits tables; the tables themselves are in engine_credits.gen.cpp.

Array engine_credits_names(const char *const *p_names) {
	Array names;
	for (const char *const *name = p_names; name && *name; name++) {
		names.push_back(String::utf8(*name));
	}
	return names;
}

static Array engine_credits_text_array(const char *const *p_texts, int p_count) {
	Array texts;
	for (int i = 0; i < p_count; i++) {
		texts.push_back(String::utf8(p_texts[i]));
	}
	return texts;
}

Array engine_credits_copyright_info(const ComponentCopyright *p_components, int p_count) {
	Array components;
	components.set_typed(Variant::DICTIONARY, StringName(), Variant());
	for (int i = 0; i < p_count; i++) {
		const ComponentCopyright &component = p_components[i];
		Dictionary component_dict;
		component_dict["name"] = String::utf8(component.name);

		Array parts;
		for (int j = 0; j < component.part_count; j++) {
			const ComponentCopyrightPart &part = component.parts[j];
			Dictionary part_dict;
			part_dict["files"] = engine_credits_text_array(part.files, part.file_count);
			part_dict["copyright"] = engine_credits_text_array(part.copyright_statements, part.copyright_count);
			part_dict["license"] = String::utf8(part.license);
			parts.push_back(part_dict);
		}
		component_dict["parts"] = parts;
		components.push_back(component_dict);
	}
	return components;
}

Dictionary engine_credits_license_info(const EngineLicense *p_licenses, int p_count) {
	Dictionary licenses;
	for (int i = 0; i < p_count; i++) {
		licenses[String::utf8(p_licenses[i].name)] = String::utf8(p_licenses[i].text);
	}
	return licenses;
}
