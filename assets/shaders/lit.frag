// The surface shader of the scene: a picture and colour, baked light in the vertex colour's alpha,
// ambient light, up to four point, spot or directional lights with a glossy highlight, one shadow,
// and tone mapping, all in one pass.
#include "common.glsl"

in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
#ifdef SHADOWS
in vec4 vShadowPosition;
uniform sampler2DShadow uShadowMap;
uniform vec4 uShadowParams;  // texel size, soft
#endif

uniform sampler2D _MainTex;
uniform vec4 _Color = vec4(1.0);
uniform vec4 _EmissionColor = vec4(0.0);
uniform float _Smoothness = 0.3;  // 0 matt clay, 1 wet glaze
uniform float _Specular = 0.15;
uniform float _Cutoff = 0.5;

uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
// The item's lights. A directional light sits at infinity (w = 0) and lets its colour through unfaded.
uniform vec4 uLightPosition[4];   // xyz, w: 1 for a light at a point
uniform vec4 uLightColor[4];      // rgb, w: 1 for inverse-square fall-off
uniform vec4 uLightDirection[4];  // where a spot points, w: cosine of its outer cone
uniform vec4 uLightSpot[4];       // x: cosine of the inner cone, y: shadow strength, z: 1 / range squared
uniform int uLightCount;
uniform float uExposure = 1.0;

out vec4 fragColor;

#ifdef SHADOWS
float Shadow() {
    vec3 p = vShadowPosition.xyz / vShadowPosition.w;
    if (p.z >= 1.0) return 1.0;
    if (uShadowParams.y < 0.5) return texture(uShadowMap, p);
    float t = uShadowParams.x;
    return 0.25 * (texture(uShadowMap, p + vec3(-t, -t, 0.0)) + texture(uShadowMap, p + vec3(t, -t, 0.0)) +
                   texture(uShadowMap, p + vec3(-t, t, 0.0)) + texture(uShadowMap, p + vec3(t, t, 0.0)));
}
#endif

void main() {
    vec4 base = texture(_MainTex, vUv) * _Color * vec4(vColor.rgb, 1.0);
#ifdef ALPHA_CLIP
    if (base.a < _Cutoff) discard;
#endif
    vec3 albedo = ToLinear(base.rgb);
    vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
    vec3 toEye = normalize(uCameraPosition - vWorldPosition);
    float power = exp2(1.0 + 10.0 * _Smoothness);

    vec3 diffuse = uAmbient * vColor.a;
    vec3 specular = vec3(0.0);
    for (int k = 0; k < 4; ++k) {
        if (k >= uLightCount) break;
        vec3 d = uLightPosition[k].xyz - vWorldPosition * uLightPosition[k].w;
        float distance2 = max(dot(d, d), 1e-6);
        vec3 toLight = d * inversesqrt(distance2);
        float fade = clamp(1.0 - distance2 * distance2 * uLightSpot[k].z * uLightSpot[k].z, 0.0, 1.0);
        float attenuation = fade * fade / (1.0 + distance2 * uLightColor[k].w);
        attenuation *= smoothstep(uLightDirection[k].w, uLightSpot[k].x, dot(-toLight, uLightDirection[k].xyz));
#ifdef SHADOWS
        if (uLightSpot[k].y > 0.0) attenuation *= mix(1.0, Shadow(), uLightSpot[k].y);
#endif
        float lambert = max(dot(n, toLight), 0.0);
        diffuse += uLightColor[k].rgb * (lambert * attenuation);
        if (_Specular > 0.0) {
            vec3 halfway = normalize(toLight + toEye);
            specular += uLightColor[k].rgb * (pow(max(dot(n, halfway), 0.0), power) * _Specular * lambert * attenuation);
        }
    }
    vec3 color = albedo * diffuse + specular + ToLinear(_EmissionColor.rgb);
    fragColor = vec4(ToDisplay(ToneMap(color * uExposure)), base.a);
}
