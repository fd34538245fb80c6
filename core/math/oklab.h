#pragma once

// The Oklab perceptual colour space: conversions to and from linear sRGB, unclamped, in 32-bit floats.
// Shared by the colour type's Okhsl model and by gradients, particles and textures that interpolate
// in Oklab.

struct OklabColor {
	float L = 0.0f;
	float a = 0.0f;
	float b = 0.0f;
};

struct LinearSrgbColor {
	float r = 0.0f;
	float g = 0.0f;
	float b = 0.0f;
};

OklabColor linear_srgb_to_oklab(float p_r, float p_g, float p_b);
LinearSrgbColor oklab_to_linear_srgb(float p_L, float p_a, float p_b);
