#pragma once

// TranslationLoaderPO: the resource loader of gettext catalogues, PO text files and MO binary files,
// each loaded as a new TranslationPO with its messages, contexts, plural texts, plural rule and locale.
// The first four bytes tell the formats apart: the little-endian MO magic, or else PO text. Entries
// marked fuzzy are read and checked but not added. The loader keeps no state between loads.

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"

class TranslationLoaderPO : public ResourceFormatLoader {
	OVCLASS(TranslationLoaderPO, ResourceFormatLoader);

public:
	// Reads the open file as an MO or PO catalogue; r_error ends as OK or ERR_FILE_CORRUPT.
	static Ref<Resource> load_translation(Ref<FileAccess> f, Error *r_error = nullptr);

	virtual Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	virtual void get_recognized_extensions(List<String> *p_extensions) const override;
	virtual bool handles_type(const String &p_type) const override;
	virtual String get_resource_type(const String &p_path) const override;

	TranslationLoaderPO() {}
};
