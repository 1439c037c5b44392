// What is brighter than the threshold, at half size.
in vec2 vUv;
uniform sampler2D uSource;
uniform float uThreshold = 0.8;
out vec4 fragColor;

void main() {
    vec3 c = texture(uSource, vUv).rgb;
    fragColor = vec4(max(c - uThreshold, vec3(0.0)) / max(1.0 - uThreshold, 1e-3), 1.0);
}
