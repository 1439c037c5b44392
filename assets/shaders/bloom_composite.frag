in vec2 vUv;
uniform sampler2D uSource;
uniform sampler2D uBloom;
uniform float _BloomIntensity = 0.6;
out vec4 fragColor;

void main() {
    vec4 scene = texture(uSource, vUv);
    fragColor = vec4(scene.rgb + texture(uBloom, vUv).rgb * _BloomIntensity, scene.a);
}
