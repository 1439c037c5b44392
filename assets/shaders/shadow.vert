in vec3 aPosition;
#include "skinning.glsl"

uniform mat4 uModel;
uniform mat4 uViewProjection;

void main() {
    vec4 local = vec4(aPosition, 1.0);
    mat4 skin = SkinMatrix();
    local = skin * local;
    gl_Position = uViewProjection * (uModel * local);
}
