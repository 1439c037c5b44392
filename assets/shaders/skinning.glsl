// Moves a vertex by up to four bones of the palette; without SKINNED it stays where it is.
#ifdef SKINNED
in vec4 aBones;
in vec4 aWeights;
uniform mat4 uBones[96];

mat4 SkinMatrix() {
    return uBones[int(aBones.x)] * aWeights.x + uBones[int(aBones.y)] * aWeights.y +
           uBones[int(aBones.z)] * aWeights.z + uBones[int(aBones.w)] * aWeights.w;
}
#else
mat4 SkinMatrix() { return mat4(1.0); }
#endif
