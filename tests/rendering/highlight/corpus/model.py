from dataclasses import dataclass

@dataclass
class Point:
    """A point in the plane."""
    x: float = 0.0
    y: float = 0.0

    def norm(self) -> float:
        return (self.x ** 2 + self.y ** 2) ** 0.5  # Pythagoras

print(f"{Point(3, 4).norm():.1f} ≠ 0 — ünïcödé 🚀")
