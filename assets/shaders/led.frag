// A board of lamp dots. _Grid: the face's dots across and down, and the content's size in dots; the
// picture holds the content with 2 x 2 pixels a dot, its top row at the top. _Scroll: dots a second to
// the left and the width after which the content repeats, or zero for a still board.
// Seen from afar, where a dot is smaller than a pixel or two, the lamps blend into their mean colour
// instead of flickering in a moiré.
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

// The lamp of the dot that covers `dots` (in face dots, from the bottom left), lit or off.
vec3 Lamp(vec2 dots) {
    vec2 cell = floor(dots);
    float column = cell.x;
    if (_Scroll.x > 0.0 && _Scroll.y > 0.0) column = mod(cell.x + floor(uTime * _Scroll.x), _Scroll.y);
    float rowFromTop = _Grid.y - 1.0 - cell.y;
    vec4 lamp = vec4(0.0);
    if (column < _Grid.z && rowFromTop < _Grid.w && column >= 0.0 && rowFromTop >= 0.0) {
        vec2 uv = vec2((column + 0.5) / _Grid.z, 1.0 - (rowFromTop + 0.5) / _Grid.w);
        lamp = texture(_MainTex, uv);
    }
    // Black is a lamp left off (a board switched off shows a black picture), not a black light.
    float lit = clamp(lamp.a, 0.0, 1.0) * clamp(max(lamp.r, max(lamp.g, lamp.b)) * 8.0, 0.0, 1.0);
    return mix(_OffColor.rgb, lamp.rgb * _Brightness, lit);
}

void main() {
    vec2 dots = vUv * _Grid.xy;
    vec2 footprint = fwidth(dots);  // dots a pixel covers
    float spread = max(footprint.x, footprint.y);
    vec3 color;
    float round;
    if (spread < 0.6) {
        vec2 inCell = dots - floor(dots) - 0.5;
        color = Lamp(dots);
        round = 1.0 - smoothstep(0.32, 0.45, length(inCell));
    } else {
        // Four lamps under the pixel, and the share of a cell a lamp fills.
        vec2 q = footprint * 0.25;
        color = 0.25 * (Lamp(dots + vec2(-q.x, -q.y)) + Lamp(dots + vec2(q.x, -q.y)) +
                        Lamp(dots + vec2(-q.x, q.y)) + Lamp(dots + vec2(q.x, q.y)));
        round = mix(1.0 - smoothstep(0.32, 0.45, length(dots - floor(dots) - 0.5)), 0.55,
                    smoothstep(0.6, 1.2, spread));
    }
    fragColor = vec4(mix(_Background.rgb, color, round), 1.0) * vColor;
}
