// Text from a distance-field glyph atlas: the field is in alpha (0.5 on the outline of the glyph,
// rising inward). A face, an outline around it and a shifted, softened underlay beneath both, with
// edges as sharp as the screen allows at any size.
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;

uniform sampler2D _MainTex;
uniform vec4 _FaceColor = vec4(1.0);
uniform float _FaceDilate = 0.0;  // -1 to 1; bold text grows the face
uniform vec4 _OutlineColor = vec4(0.0, 0.0, 0.0, 1.0);
uniform float _OutlineWidth = 0.0;  // 0 to 1 of the field's spread
uniform vec4 _UnderlayColor = vec4(0.0, 0.0, 0.0, 0.5);
uniform vec4 _UnderlayOffset = vec4(0.0);  // xy in atlas units
uniform float _UnderlayDilate = 0.0;
uniform float _UnderlaySoftness = 0.0;  // 0 to 1
uniform vec4 _ClipRect = vec4(-1e30, -1e30, 1e30, 1e30);

out vec4 fragColor;

vec4 Premultiplied(vec4 c) { return vec4(c.rgb * c.a, c.a); }

void main() {
    float field = texture(_MainTex, vUv).a;
    float width = max(fwidth(field) * 0.75, 1e-4);
    float faceEdge = 0.5 - _FaceDilate * 0.25;
    float outlineEdge = faceEdge - _OutlineWidth * 0.5;
    float face = smoothstep(faceEdge - width, faceEdge + width, field);
    // Nothing reaches the quad's border, where the field is 0, however small the text is drawn.
    float outline = smoothstep(max(outlineEdge - width, 0.004), max(outlineEdge + width, 0.008), field);

    vec4 top = Premultiplied(_FaceColor * vColor) * face +
               Premultiplied(_OutlineColor * vec4(1.0, 1.0, 1.0, vColor.a)) * max(outline - face, 0.0);

    vec4 result = top;
    if (_UnderlayColor.a > 0.0) {
        float under = texture(_MainTex, vUv - _UnderlayOffset.xy).a;
        float edge = outlineEdge - _UnderlayDilate * 0.25;
        float soft = max(width, _UnderlaySoftness * 0.5);
        float amount = smoothstep(max(edge - soft, 0.004), max(edge + soft, 0.008), under);
        result += Premultiplied(_UnderlayColor * vec4(1.0, 1.0, 1.0, vColor.a)) * amount * (1.0 - top.a);
    }
    vec2 inside = step(_ClipRect.xy, vLocal) * step(vLocal, _ClipRect.zw);
    result *= inside.x * inside.y;
    fragColor = vec4(result.rgb / max(result.a, 1e-4), result.a);
}
