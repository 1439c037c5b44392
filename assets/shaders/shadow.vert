in vec3 aPosition;
#ifdef SKINNED
in vec4 aBones;
in vec4 aWeights;
uniform mat4 uBones[96];
#endif

uniform mat4 uModel;
uniform mat4 uViewProjection;

void main() {
    vec4 local = vec4(aPosition, 1.0);
#ifdef SKINNED
    mat4 skin = uBones[int(aBones.x)] * aWeights.x + uBones[int(aBones.y)] * aWeights.y +
                uBones[int(aBones.z)] * aWeights.z + uBones[int(aBones.w)] * aWeights.w;
    local = skin * local;
#endif
    gl_Position = uViewProjection * (uModel * local);
}
