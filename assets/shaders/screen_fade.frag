// Plain colour; its alpha is how black the view is.
uniform vec4 _Color = vec4(0.0, 0.0, 0.0, 1.0);

out vec4 fragColor;

void main() {
    fragColor = _Color;
}
