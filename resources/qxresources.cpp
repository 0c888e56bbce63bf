// The shaders and images live in this library as Qt resources.
