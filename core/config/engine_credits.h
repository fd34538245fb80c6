#pragma once

// The credits and licence tables compiled into the program, and their forms as script values. The
// tables are generated from the repository's data files (engine_credits.gen.cpp, made by
// generate_engine_credits.py); the names and texts are data, not behaviour.

#include "core/variant/array.h"
#include "core/variant/dictionary.h"

// One part of a component: files that share one licence and one set of copyright statements.
struct ComponentCopyrightPart {
	const char *license;
	const char *const *files;
	const char *const *copyright_statements;
	int file_count;
	int copyright_count;
};

struct ComponentCopyright {
	const char *name;
	const ComponentCopyrightPart *parts;
	int part_count;
};

struct EngineLicense {
	const char *name;
	const char *text;
};

// Lists of names end with a null entry.
extern const char *const AUTHORS_LEAD_DEVELOPERS[];
extern const char *const AUTHORS_PROJECT_MANAGERS[];
extern const char *const AUTHORS_FOUNDERS[];
extern const char *const AUTHORS_DEVELOPERS[];

extern const char *const DONORS_PATRONS[];
extern const char *const DONORS_SPONSORS_PLATINUM[];
extern const char *const DONORS_SPONSORS_GOLD[];
extern const char *const DONORS_SPONSORS_SILVER[];
extern const char *const DONORS_MEMBERS_DIAMOND[];
extern const char *const DONORS_MEMBERS_TITANIUM[];
extern const char *const DONORS_MEMBERS_PLATINUM[];
extern const char *const DONORS_MEMBERS_GOLD[];

extern const ComponentCopyright *const COPYRIGHT_INFO;
extern const int COPYRIGHT_INFO_COUNT;

extern const EngineLicense *const LICENSE_INFO;
extern const int LICENSE_INFO_COUNT;

extern const char *const ENGINE_LICENSE_TEXT;

// A null-terminated list of names as an array of texts.
Array engine_credits_names(const char *const *p_names);
// Per component a dictionary of "name" and "parts"; each part a dictionary of "files", "copyright"
// and "license". The result is typed to Dictionary.
Array engine_credits_copyright_info(const ComponentCopyright *p_components, int p_count);
// Licence name to licence text.
Dictionary engine_credits_license_info(const EngineLicense *p_licenses, int p_count);
