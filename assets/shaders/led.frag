// A board of lamp dots. _Grid: the face's dots across and down, and the content's size in dots; the
// picture holds the content with 2 x 2 pixels a dot, its top row at the top. _Scroll: dots a second to
// the left and the width after which the content repeats, or zero for a still board.
in vec2 vUv;
in vec4 vColor;

uniform sampler2D _MainTex;
uniform vec4 _Grid = vec4(64.0, 16.0, 64.0, 16.0);
uniform vec4 _Scroll = vec4(0.0);
uniform vec4 _OffColor = vec4(0.07, 0.05, 0.05, 1.0);
uniform vec4 _Background = vec4(0.015, 0.012, 0.012, 1.0);
uniform float _Brightness = 1.25;
uniform float uTime;

out vec4 fragColor;

void main() {
    vec2 dots = vUv * _Grid.xy;
    vec2 cell = floor(dots);
    vec2 inCell = dots - cell - 0.5;
    float column = cell.x;
    if (_Scroll.x > 0.0 && _Scroll.y > 0.0) column = mod(cell.x + floor(uTime * _Scroll.x), _Scroll.y);
    float rowFromTop = _Grid.y - 1.0 - cell.y;
    vec4 lamp = vec4(0.0);
    if (column < _Grid.z && rowFromTop < _Grid.w && column >= 0.0) {
        vec2 uv = vec2((column + 0.5) / _Grid.z, 1.0 - (rowFromTop + 0.5) / _Grid.w);
        lamp = texture(_MainTex, uv);
    }
    float lit = clamp(lamp.a, 0.0, 1.0);
    float round = 1.0 - smoothstep(0.32, 0.45, length(inCell));
    vec3 color = mix(_OffColor.rgb, lamp.rgb * _Brightness, lit);
    fragColor = vec4(mix(_Background.rgb, color, round), 1.0) * vColor;
}
