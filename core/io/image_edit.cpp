// Geometric editing: crop, turns, flips, the used area, regions, rectangle copies and blends, fills.
// Coordinates from scripts may be any 32-bit values, so rectangle arithmetic runs in 64 bits.

#include "core/io/image.h"

#include <cstdlib>
#include <cstring>

namespace {

// The part of a source rectangle that lies inside the source and lands inside the destination.
struct ClippedRect {
	int64_t src_x, src_y, dst_x, dst_y, width, height;
};

ClippedRect clip_blit(const Rect2i &p_src_rect, const Vector2i &p_dest, int64_t p_src_width, int64_t p_src_height, int64_t p_dst_width, int64_t p_dst_height) {
	const auto axis = [](int64_t p_pos, int64_t p_size, int64_t p_dest, int64_t p_src_limit, int64_t p_dst_limit, int64_t &r_src, int64_t &r_dst, int64_t &r_count) {
		const int64_t u = MIN(p_pos, int64_t(0));
		const int64_t q = p_dest - u;
		r_src = MAX(p_pos, int64_t(0)) - MIN(q, int64_t(0));
		r_dst = MAX(q, int64_t(0));
		r_count = MIN(MIN(p_src_limit - r_src, p_size + u + MIN(q, int64_t(0))), p_dst_limit - r_dst);
	};
	ClippedRect r;
	axis(p_src_rect.position.x, p_src_rect.size.x, p_dest.x, p_src_width, p_dst_width, r.src_x, r.dst_x, r.width);
	axis(p_src_rect.position.y, p_src_rect.size.y, p_dest.y, p_src_height, p_dst_height, r.src_y, r.dst_y, r.height);
	return r;
}

} // namespace

bool Image::_can_modify(Format p_format) const {
	return p_format <= FORMAT_RGBE9995;
}

void Image::_copy_pixel(const uint8_t *p_src, int64_t p_src_index, uint8_t *p_dst, int64_t p_dst_index, int p_pixel_size) {
	memcpy(p_dst + p_dst_index * p_pixel_size, p_src + p_src_index * p_pixel_size, p_pixel_size);
}

void Image::crop_from_point(int p_x, int p_y, int p_width, int p_height) {
	ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot crop in compressed or custom image formats.");
	ERR_FAIL_COND_MSG(p_x < 0, "Start x position cannot be smaller than 0.");
	ERR_FAIL_COND_MSG(p_y < 0, "Start y position cannot be smaller than 0.");
	ERR_FAIL_COND_MSG(p_width <= 0, "Width of image must be greater than 0.");
	ERR_FAIL_COND_MSG(p_height <= 0, "Height of image must be greater than 0.");
	ERR_FAIL_COND_MSG(int64_t(p_x) + p_width > MAX_WIDTH, vformat("End x position cannot be greater than %d.", MAX_WIDTH));
	ERR_FAIL_COND_MSG(int64_t(p_y) + p_height > MAX_HEIGHT, vformat("End y position cannot be greater than %d.", MAX_HEIGHT));

	if (p_width == width && p_height == height && p_x == 0 && p_y == 0) {
		return;
	}
	const Ref<Image> cropped = create_empty(p_width, p_height, false, format);
	ERR_FAIL_COND(cropped->is_empty());
	const int pixel_size = get_format_pixel_size(format);
	const uint8_t *src = data.ptr();
	uint8_t *dst = cropped->data.ptrw();
	// The new image starts zero-filled, so only the part inside this image is copied.
	const int64_t copy_width = MIN(int64_t(p_width), MAX(int64_t(width) - p_x, int64_t(0)));
	const int64_t copy_height = MIN(int64_t(p_height), MAX(int64_t(height) - p_y, int64_t(0)));
	for (int64_t row = 0; row < copy_height; row++) {
		memcpy(dst + row * p_width * pixel_size, src + ((p_y + row) * width + p_x) * pixel_size, copy_width * pixel_size);
	}
	if (mipmaps) {
		cropped->generate_mipmaps();
	}
	_replace(cropped->width, cropped->height, cropped->mipmaps, cropped->format, cropped->data);
}

void Image::crop(int p_width, int p_height) {
	crop_from_point(0, 0, p_width, p_height);
}

bool Image::_check_turn() const {
	ERR_FAIL_COND_V_MSG(!_can_modify(format), false, "Cannot rotate in compressed or custom image formats.");
	ERR_FAIL_COND_V_MSG(width <= 0, false, vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", width));
	ERR_FAIL_COND_V_MSG(height <= 0, false, vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", height));
	return true;
}

void Image::rotate_90(ClockDirection p_direction) {
	if (!_check_turn()) {
		return;
	}
	const bool had_mipmaps = mipmaps;
	clear_mipmaps();

	const int64_t w = width;
	const int64_t h = height;
	const int pixel_size = get_format_pixel_size(format);
	uint8_t *bytes = data.ptrw();
	uint8_t saved[16];
	const bool clockwise = p_direction == CLOCKWISE;
	// The index, before the turn, of the pixel that lands on index n of the result (h wide).
	const auto predecessor = [w, h, clockwise](int64_t n) {
		return clockwise ? (h - 1 - n % h) * w + n / h : (n % h) * w + (w - 1 - n / h);
	};
	// Moves one cycle: each place takes its predecessor's pixel, the first pixel going to the last place.
	const auto move_cycle = [&](int64_t p_start) {
		int64_t moved = 1;
		memcpy(saved, bytes + p_start * pixel_size, pixel_size);
		int64_t current = p_start;
		int64_t previous = predecessor(current);
		while (previous != p_start) {
			memcpy(bytes + current * pixel_size, bytes + previous * pixel_size, pixel_size);
			moved++;
			current = previous;
			previous = predecessor(current);
		}
		memcpy(bytes + current * pixel_size, saved, pixel_size);
		return moved;
	};

	if (w == h) {
		for (int64_t y = 0; y < h / 2; y++) {
			for (int64_t x = 0; x < (w + 1) / 2; x++) {
				move_cycle(y * w + x);
			}
		}
	} else {
		const int64_t total = w * h;
		int64_t placed = 0;
		for (int64_t n = 0; n < total && placed < total; n++) {
			int64_t walk = predecessor(n);
			if (walk == n) {
				placed++;
				continue;
			}
			while (walk > n) {
				walk = predecessor(walk);
			}
			if (walk < n) {
				continue;
			}
			placed += move_cycle(n);
		}
		width = int(h);
		height = int(w);
	}
	if (had_mipmaps) {
		generate_mipmaps();
	}
}

void Image::rotate_180() {
	if (!_check_turn()) {
		return;
	}
	const bool had_mipmaps = mipmaps;
	clear_mipmaps();
	const int pixel_size = get_format_pixel_size(format);
	uint8_t *bytes = data.ptrw();
	uint8_t saved[16];
	for (int64_t front = 0, back = int64_t(width) * height - 1; front < back; front++, back--) {
		memcpy(saved, bytes + front * pixel_size, pixel_size);
		memcpy(bytes + front * pixel_size, bytes + back * pixel_size, pixel_size);
		memcpy(bytes + back * pixel_size, saved, pixel_size);
	}
	if (had_mipmaps) {
		generate_mipmaps();
	}
}

void Image::_flip(bool p_horizontal) {
	const bool had_mipmaps = mipmaps;
	clear_mipmaps();
	const int pixel_size = get_format_pixel_size(format);
	uint8_t *bytes = data.ptrw();
	uint8_t saved[16];
	const auto swap = [&](int64_t p_a, int64_t p_b) {
		memcpy(saved, bytes + p_a * pixel_size, pixel_size);
		memcpy(bytes + p_a * pixel_size, bytes + p_b * pixel_size, pixel_size);
		memcpy(bytes + p_b * pixel_size, saved, pixel_size);
	};
	if (p_horizontal) {
		for (int64_t y = 0; y < height; y++) {
			for (int64_t x = 0; x < width / 2; x++) {
				swap(y * width + x, y * width + width - 1 - x);
			}
		}
	} else {
		for (int64_t y = 0; y < height / 2; y++) {
			for (int64_t x = 0; x < width; x++) {
				swap(y * width + x, (height - 1 - y) * width + x);
			}
		}
	}
	if (had_mipmaps) {
		generate_mipmaps();
	}
}

void Image::flip_x() {
	ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot flip_x in compressed or custom image formats.");
	_flip(true);
}

void Image::flip_y() {
	ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot flip_y in compressed or custom image formats.");
	_flip(false);
}

Rect2i Image::get_used_rect() const {
	if (format != FORMAT_LA8 && format != FORMAT_RGBA8 && format != FORMAT_RGBA4444 && format != FORMAT_RGB565 && format != FORMAT_RGBAF && format != FORMAT_RGBAH) {
		return Rect2i(0, 0, width, height);
	}
	if (data.is_empty()) {
		return Rect2i();
	}
	int min_x = width, min_y = height, max_x = -1, max_y = -1;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			if (!(get_pixel(x, y).a > 0)) {
				continue;
			}
			min_x = MIN(min_x, x);
			max_x = MAX(max_x, x);
			min_y = MIN(min_y, y);
			max_y = MAX(max_y, y);
		}
	}
	if (max_x < 0) {
		return Rect2i();
	}
	return Rect2i(min_x, min_y, max_x - min_x + 1, max_y - min_y + 1);
}

Ref<Image> Image::get_region(const Rect2i &p_region) const {
	Ref<Image> region;
	region.instantiate();
	region->mipmaps = mipmaps;
	region->initialize_data(p_region.size.x, p_region.size.y, mipmaps, format);
	region->blit_rect(Ref<Image>((Image *)this), p_region, Point2i(0, 0));
	return region;
}

// Copies the clipped rectangle byte for byte, the pixels a mask hides (alpha 0) left out.
void Image::_copy_rect(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Point2i &p_dest) {
	const ClippedRect clip = clip_blit(p_src_rect, p_dest, p_src->width, p_src->height, width, height);
	if (clip.width <= 0 || clip.height <= 0) {
		return;
	}
	const int pixel_size = get_format_pixel_size(format);
	uint8_t *dst = data.ptrw();
	// Read after the write access, so that blitting an image onto itself sees the pixels already copied.
	const uint8_t *src = p_src.ptr() == this ? dst : p_src->data.ptr();
	for (int64_t r = 0; r < clip.height; r++) {
		for (int64_t c = 0; c < clip.width; c++) {
			const int64_t sx = clip.src_x + c;
			const int64_t sy = clip.src_y + r;
			if (p_mask.is_valid() && p_mask->get_pixel(int(sx), int(sy)).a == 0) {
				continue;
			}
			_copy_pixel(src, sy * p_src->width + sx, dst, (clip.dst_y + r) * width + clip.dst_x + c, pixel_size);
		}
	}
}

void Image::blit_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Point2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blit_rect an image: invalid source Image object.");
	ERR_FAIL_COND(data.is_empty());
	ERR_FAIL_COND(p_src->data.is_empty());
	ERR_FAIL_COND(format != p_src->format);
	ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot blit_rect in compressed or custom image formats.");
	_copy_rect(p_src, Ref<Image>(), p_src_rect, p_dest);
}

void Image::blit_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Point2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blit_rect_mask an image: invalid source Image object.");
	ERR_FAIL_COND_MSG(p_mask.is_null(), "Cannot blit_rect_mask an image: invalid mask Image object.");
	ERR_FAIL_COND(data.is_empty());
	ERR_FAIL_COND(p_src->data.is_empty());
	ERR_FAIL_COND(p_mask->data.is_empty());
	ERR_FAIL_COND_MSG(p_src->width != p_mask->width, "Source image width is different from mask width.");
	ERR_FAIL_COND_MSG(p_src->height != p_mask->height, "Source image height is different from mask height.");
	ERR_FAIL_COND(format != p_src->format);
	// Raw copies of block-compressed pixels would not stay inside the blocks' bytes.
	ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot blit_rect_mask in compressed or custom image formats.");
	_copy_rect(p_src, p_mask, p_src_rect, p_dest);
}

void Image::_blend_pixels(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Point2i &p_dest) {
	const ClippedRect clip = clip_blit(p_src_rect, p_dest, p_src->width, p_src->height, width, height);
	for (int64_t r = 0; r < clip.height; r++) {
		for (int64_t c = 0; c < clip.width; c++) {
			const int sx = int(clip.src_x + c);
			const int sy = int(clip.src_y + r);
			if (p_mask.is_valid() && p_mask->get_pixel(sx, sy).a == 0) {
				continue;
			}
			const Color s = p_src->get_pixel(sx, sy);
			if (s.a == 0) {
				continue;
			}
			const int dx = int(clip.dst_x + c);
			const int dy = int(clip.dst_y + r);
			const Color d = get_pixel(dx, dy);
			Color out;
			out.a = (1.0f - s.a) * d.a + s.a;
			if (out.a == 0) {
				out = Color(0, 0, 0, 0);
			} else {
				out.r = (s.r * s.a + (d.r * d.a) * (1.0f - s.a)) / out.a;
				out.g = (s.g * s.a + (d.g * d.a) * (1.0f - s.a)) / out.a;
				out.b = (s.b * s.a + (d.b * d.a) * (1.0f - s.a)) / out.a;
			}
			set_pixel(dx, dy, out);
		}
	}
}

void Image::blend_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Point2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blend_rect an image: invalid source Image object.");
	ERR_FAIL_COND(data.is_empty());
	ERR_FAIL_COND(p_src->data.is_empty());
	ERR_FAIL_COND(format != p_src->format);
	_blend_pixels(p_src, Ref<Image>(), p_src_rect, p_dest);
}

void Image::blend_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Point2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blend_rect_mask an image: invalid source Image object.");
	ERR_FAIL_COND_MSG(p_mask.is_null(), "Cannot blend_rect_mask an image: invalid mask Image object.");
	ERR_FAIL_COND(data.is_empty());
	ERR_FAIL_COND(p_src->data.is_empty());
	ERR_FAIL_COND(p_mask->data.is_empty());
	ERR_FAIL_COND_MSG(p_src->width != p_mask->width, "Source image width is different from mask width.");
	ERR_FAIL_COND_MSG(p_src->height != p_mask->height, "Source image height is different from mask height.");
	ERR_FAIL_COND(format != p_src->format);
	_blend_pixels(p_src, p_mask, p_src_rect, p_dest);
}

// Encodes the colour once at p_start, then doubles the run of copies until p_count pixels hold it.
void Image::_repeat_pixel(uint8_t *p_bytes, int64_t p_start, int64_t p_count, const Color &p_color) {
	const int pixel_size = get_format_pixel_size(format);
	_set_color_at_ofs(p_bytes, uint32_t(p_start), p_color);
	uint8_t *first = p_bytes + p_start * pixel_size;
	int64_t filled = 1;
	while (filled * 2 <= p_count) {
		memcpy(first + filled * pixel_size, first, filled * pixel_size);
		filled *= 2;
	}
	if (filled < p_count) {
		memcpy(first + filled * pixel_size, first, (p_count - filled) * pixel_size);
	}
}

void Image::fill(const Color &p_color) {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot fill in compressed or custom image formats.");
	_repeat_pixel(data.ptrw(), 0, int64_t(width) * height, p_color);
}

void Image::fill_rect(const Rect2i &p_rect, const Color &p_color) {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot fill rect in compressed or custom image formats.");
	// Normalized and intersected in 64 bits, so that extreme rectangles cannot wrap.
	int64_t x0 = int64_t(p_rect.position.x) + MIN(p_rect.size.x, 0);
	int64_t y0 = int64_t(p_rect.position.y) + MIN(p_rect.size.y, 0);
	int64_t x1 = x0 + std::abs(int64_t(p_rect.size.x));
	int64_t y1 = y0 + std::abs(int64_t(p_rect.size.y));
	x0 = MAX(x0, int64_t(0));
	y0 = MAX(y0, int64_t(0));
	x1 = MIN(x1, int64_t(width));
	y1 = MIN(y1, int64_t(height));
	if (x1 <= x0 || y1 <= y0) {
		return;
	}
	const int pixel_size = get_format_pixel_size(format);
	uint8_t *bytes = data.ptrw();
	const int64_t start = y0 * width + x0;
	if (x0 == 0 && x1 == width) {
		_repeat_pixel(bytes, start, (y1 - y0) * width, p_color);
		return;
	}
	_repeat_pixel(bytes, start, x1 - x0, p_color);
	for (int64_t y = y0 + 1; y < y1; y++) {
		memcpy(bytes + (y * width + x0) * pixel_size, bytes + start * pixel_size, (x1 - x0) * pixel_size);
	}
}
