data class User(val name: String, val age: Int = 0)
fun main() {
    val users = listOf(User("Ada"), User("Linus", 54))
    users.filter { it.age > 18 }.forEach { println("${it.name}!") }
}
