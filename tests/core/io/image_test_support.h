#pragma once

// Images made from literal bytes and read back as bytes, for the image tests' tables.

#include "core/io/image.h"

#include <cstring>
#include <vector>

namespace image_test {

typedef std::vector<uint8_t> Bytes;

inline Bytes bytes_of(const Ref<Image> &p_image) {
	const Vector<uint8_t> d = p_image->get_data();
	return Bytes(d.ptr(), d.ptr() + d.size());
}

// p_bytes holds every level when p_mipmaps is set.
inline Ref<Image> image_of(int p_w, int p_h, Image::Format p_format, const Bytes &p_bytes, bool p_mipmaps = false) {
	Vector<uint8_t> v;
	v.resize(p_bytes.size());
	if (!p_bytes.empty()) {
		memcpy(v.ptrw(), p_bytes.data(), p_bytes.size());
	}
	return Image::create_from_data(p_w, p_h, p_mipmaps, p_format, v);
}

} // namespace image_test
