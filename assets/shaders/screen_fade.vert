// The black of the headset's scene changes: a quad whose corners are the corners of the view, whatever
// the camera or the eye, drawn on the near plane.
in vec3 aPosition;

void main() {
    gl_Position = vec4(aPosition.xy, -1.0, 1.0);
}
