// Shared by the game's shaders. Colours in materials, vertex tints and pictures are stored with a gamma
// of about 2: squaring takes them to linear light, a square root brings the result back.
vec3 ToLinear(vec3 c) { return c * c; }
vec3 ToDisplay(vec3 c) { return sqrt(max(c, vec3(0.0))); }

// A filmic curve: soft shoulder, so that bright coals and lanterns roll off instead of clipping.
vec3 ToneMap(vec3 c) {
    c = max(c, vec3(0.0));
    return clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
}
