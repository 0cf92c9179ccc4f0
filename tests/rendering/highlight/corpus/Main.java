import java.util.List;

@FunctionalInterface
interface Op { int apply(int a); }

public class Main {
    public static void main(String[] args) {
        List<Integer> xs = List.of(1, 2, 3);
        xs.stream().map(x -> x * 2).forEach(System.out::println);
    }
}
