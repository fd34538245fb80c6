#pragma once

// Loads KTX 1 and KTX 2 texture files: single two-dimensional textures with their mipmap levels, their
// OpenGL or Vulkan format mapped to an image format, sRGB 8-bit data converted to linear. Constructing
// the resource loader fills the KTX memory loader slot of Image; the slot stays filled after the module
// goes. Payloads that need transcoding (Basis Universal, UASTC) are refused: no transcoder is linked.

#include "core/io/image.h"
#include "core/io/resource_loader.h"

class ResourceFormatKTX : public ResourceFormatLoader {
public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;

	ResourceFormatKTX();
};

// Reads the container from the file's current position to its end. Every failure is reported and gives
// a null image with r_error left as the caller set it; success sets it to OK.
Ref<Image> load_from_file_access(Ref<FileAccess> p_file, Error *r_error);
Ref<Image> _ktx_mem_loader_func(const uint8_t *p_ktx, int p_size);
