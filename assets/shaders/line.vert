// A ribbon along a polyline that always shows its face to the camera: normal holds the direction of
// the line, uv.y the signed half width.
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
in vec4 aColor;

uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;

out vec2 vUv;
out vec4 vColor;

void main() {
    vec3 world = (uModel * vec4(aPosition, 1.0)).xyz;
    vec3 along = mat3(uModel) * aNormal;
    vec3 side = cross(along, uCameraPosition - world);
    float length2 = dot(side, side);
    side = length2 > 1e-12 ? side * inversesqrt(length2) : vec3(0.0);
    world += side * aUv.y;
    vUv = vec2(aUv.x, aUv.y > 0.0 ? 1.0 : 0.0);
    vColor = aColor;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
