// Nine taps of a Gaussian along one axis.
in vec2 vUv;
uniform sampler2D uSource;
uniform vec4 uSourceTexel;  // 1 / width, 1 / height
uniform vec2 uDirection;
out vec4 fragColor;

void main() {
    vec2 step = uDirection * uSourceTexel.xy;
    vec3 sum = texture(uSource, vUv).rgb * 0.227;
    sum += (texture(uSource, vUv + step * 1.385).rgb + texture(uSource, vUv - step * 1.385).rgb) * 0.316;
    sum += (texture(uSource, vUv + step * 3.231).rgb + texture(uSource, vUv - step * 3.231).rgb) * 0.070;
    fragColor = vec4(sum, 1.0);
}
